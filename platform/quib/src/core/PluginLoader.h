/*
 * Declares the plug-in resolver that TransportRegistry passes to the transport factories it
 * creates; it opens a binding library on first use and returns the address of the requested entry
 * point.
 */
#ifndef QUIB_CORE_PLUGIN_LOADER_H
#define QUIB_CORE_PLUGIN_LOADER_H

#include <quib/PluginResolver.h>

#include <map>
#include <mutex>
#include <string>

namespace tavo {
namespace quib {

// Loads binding plug-ins "libquib-icd-<libraryName>-<middleware>.so" (see openLibrary).
class PluginLoader : public PluginResolver {
 public:
  void* resolve(const std::string& libraryName, const std::string& middleware, const std::string& entryPoint) override;

  // "libquib-icd-<libraryName>-<middleware>.so"
  static std::string fileName(const std::string& libraryName, const std::string& middleware);

 private:
  std::mutex mutex_;
  // By file name, guarded by mutex_; the handles stay open because resolved addresses point into
  // the libraries.
  std::map<std::string, void*> handles_;
};

}  // namespace quib
}  // namespace tavo

#endif
