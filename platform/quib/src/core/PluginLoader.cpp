/*
 * Resolves an entry point in a binding plug-in, keeping the handle of each opened library by file
 * name for later calls.
 */
#include "PluginLoader.h"

#include "LibraryLoading.h"

namespace tavo {
namespace quib {

std::string PluginLoader::fileName(const std::string& libraryName, const std::string& middleware) {
  return "libquib-icd-" + libraryName + "-" + middleware + ".so";
}

void* PluginLoader::resolve(const std::string& libraryName, const std::string& middleware,
                            const std::string& entryPoint) {
  const std::string file = fileName(libraryName, middleware);
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = handles_.find(file);
  void* handle = known != handles_.end() ? known->second : core::openLibrary(file, "binding library");
  // Reached only after a successful open, so a failed load is not remembered and the next call
  // tries again.
  handles_[file] = handle;
  return core::findSymbol(handle, entryPoint, file);
}

}  // namespace quib
}  // namespace tavo
