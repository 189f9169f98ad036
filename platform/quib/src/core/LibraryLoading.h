#ifndef QUIB_CORE_LIBRARY_LOADING_H
#define QUIB_CORE_LIBRARY_LOADING_H

#include <string>

namespace tavo {
namespace quib {
namespace core {

// dlopen of `file` (RTLD_NOW | RTLD_LOCAL): first from the folder of libquib itself, then
// through the normal search path. Throws QuibException "cannot load <kind> <path>: <reason>".
// The library stays loaded for the life of the process.
void* openLibrary(const std::string& file, const std::string& kind);

// dlsym; throws QuibException "entry point <name> not found in <file>: <reason>".
void* findSymbol(void* handle, const std::string& name, const std::string& file);

}  // namespace core
}  // namespace quib
}  // namespace tavo

#endif
