/*
 * Opens shared libraries and looks up their entry points with dlopen and dlsym, turning failures
 * into QuibException. openLibrary asks ownFolder where this code was loaded from and tries that
 * folder before the normal search; findSymbol works on the handle it returns.
 */
#include "LibraryLoading.h"

#include <quib/QuibException.h>

#include <boost/throw_exception.hpp>

#include <dlfcn.h>
#include <unistd.h>

namespace tavo {
namespace quib {
namespace core {
namespace {

// Folder of the library that holds this code (libquib), "" when unknown.
std::string ownFolder() {
  Dl_info info{};
  // dladdr maps the address of this function back to the file that contains it.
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

void* openLibrary(const std::string& file, const std::string& kind) {
  const std::string folder = ownFolder();
  if (!folder.empty()) {
    const std::string local = folder + "/" + file;
    // A file that exists here but does not load is an error: falling back to the search path could
    // hide it behind another copy.
    if (access(local.c_str(), F_OK) == 0) {
      void* handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        boost::throw_exception(QuibException("cannot load " + kind + " " + local + ": " + lastError()));
      }
      return handle;
    }
  }
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    boost::throw_exception(QuibException("cannot load " + kind + " " + file + ": " + lastError()));
  }
  return handle;
}

void* findSymbol(void* handle, const std::string& name, const std::string& file) {
  // Clears an older error so that lastError reports on this lookup.
  dlerror();
  void* symbol = dlsym(handle, name.c_str());
  if (symbol == nullptr) {
    boost::throw_exception(QuibException("entry point " + name + " not found in " + file + ": " + lastError()));
  }
  return symbol;
}

}  // namespace core
}  // namespace quib
}  // namespace tavo
