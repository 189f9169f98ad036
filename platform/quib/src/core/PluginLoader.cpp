#include "PluginLoader.h"

#include <quib/QuibException.h>

#include <boost/throw_exception.hpp>

#include <dlfcn.h>
#include <unistd.h>

namespace tavo {
namespace quib {
namespace {

// Folder of the library that holds this code (libquib), "" when unknown.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) {
    return std::string();
  }
  const std::string path(info.dli_fname);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string lastError() {
  const char* error = dlerror();
  return error ? error : "unknown error";
}

}  // namespace

std::string PluginLoader::fileName(const std::string& libraryName, const std::string& middleware) {
  return "libquib-icd-" + libraryName + "-" + middleware + ".so";
}

void* PluginLoader::open(const std::string& file) {
  auto known = handles_.find(file);
  if (known != handles_.end()) return known->second;
  void* handle = nullptr;
  const std::string folder = ownFolder();
  if (!folder.empty()) {
    const std::string local = folder + "/" + file;
    if (access(local.c_str(), F_OK) == 0) {
      handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        boost::throw_exception(QuibException("cannot load binding library " + local + ": " + lastError()));
      }
    }
  }
  if (handle == nullptr) handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    boost::throw_exception(QuibException("cannot load binding library " + file + ": " + lastError()));
  }
  handles_[file] = handle;
  return handle;
}

void* PluginLoader::resolve(const std::string& libraryName, const std::string& middleware,
                            const std::string& entryPoint) {
  const std::string file = fileName(libraryName, middleware);
  std::lock_guard<std::mutex> lock(mutex_);
  void* handle = open(file);
  dlerror();
  void* symbol = dlsym(handle, entryPoint.c_str());
  if (symbol == nullptr) {
    boost::throw_exception(QuibException("entry point " + entryPoint + " not found in " + file + ": " + lastError()));
  }
  return symbol;
}

}  // namespace quib
}  // namespace tavo
