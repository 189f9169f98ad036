#ifndef QUIB_PLUGIN_RESOLVER_H
#define QUIB_PLUGIN_RESOLVER_H

#include <string>

namespace tavo {
namespace quib {

// Finds entry points of binding plug-ins "libquib-icd-<libraryName>-<middleware>.so".
class PluginResolver {
 public:
  virtual ~PluginResolver() = default;
  // Address of the exported entry point; throws QuibException naming the library file or the
  // entry point (and the loader's reason) when it cannot be found. Never returns null.
  virtual void* resolve(const std::string& libraryName, const std::string& middleware,
                        const std::string& entryPoint) = 0;
};

}  // namespace quib
}  // namespace tavo

#endif
