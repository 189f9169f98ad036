#include <quib/LoadQuib.h>

#include <quib/QuibException.h>
#include <quib/rux/RuxQuib.h>

#include <boost/throw_exception.hpp>

#include <mutex>

#include "PluginLoader.h"

namespace tavo {
namespace quib {
namespace {

// Middleware name of a URI scheme ("rux.rr" -> "rux"), "" when unsupported.
std::string middlewareOf(const std::string& scheme) {
  if (scheme == "rux.rr" || scheme == "rux.ps") return "rux";
  return std::string();
}

// Factories live for the whole process and are never destroyed: their objects' threads may
// still run while the process exits.
std::shared_ptr<JorvFactory> ruxFactory(const QuibProperties& properties) {
  static std::mutex* mutex = new std::mutex;
  static std::shared_ptr<JorvFactory>* factory = nullptr;
  std::lock_guard<std::mutex> lock(*mutex);
  if (factory == nullptr) {
    factory = new std::shared_ptr<JorvFactory>(createRuxJorvFactory(std::make_shared<PluginLoader>(), properties));
  }
  return *factory;
}

}  // namespace

std::shared_ptr<JorvFactory> loadQuibForUri(const network::uri& uri, const QuibProperties& properties) {
  const std::string middleware = middlewareOf(uri.scheme());
  if (middleware == "rux") return ruxFactory(properties);
  boost::throw_exception(
      QuibException("unsupported middleware scheme \"" + uri.scheme() + "\" in URI " + uri.string()));
}

std::shared_ptr<JorvFactory> loadQuibForUri(const std::string& uri, const QuibProperties& properties) {
  return loadQuibForUri(network::uri(uri), properties);
}

}  // namespace quib
}  // namespace tavo
