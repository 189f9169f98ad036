/*
 * Runs the broker as a process: it reads the command line, serves registrations through a
 * request/reply server and takes everything down in order on SIGINT or SIGTERM. Init has to
 * succeed before Run, because it blocks the signals before any thread exists, makes the logger and
 * starts the signal thread. Run builds the memory manager, the server and the connection manager,
 * starts the clean-up thread and stays in the server loop. On a signal the signal thread sets
 * interrupt, the clean-up thread does its work and sets done, and the signal thread then ends the
 * process.
 */
#include "vyx/VyxDataBroker.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "quib/LoadQuib.h"
#include "vyx/CaughtException.h"
#include "vyx/CommandLineParserBuilder.h"
#include "vyx/VyxConnectionManager.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryManager.h"

namespace {

const char* const SERVICE_NAME = "Broker1";

// Shared by Run, the clean-up thread and the signal thread (one broker per process).
std::condition_variable interrupt_condition;
// Guards interrupt and done. CleanUp also keeps it for its whole work, and Run's error path takes
// it, so the two cannot delete the same objects at once.
std::mutex interrupt_mutex;
bool done = false;
int interrupt = 0;
std::unique_ptr<tavo::quib::rr::Server> server;
vyx::VyxConnectionManager* connection_manager = nullptr;
vyx::VyxMemoryManager* memory_manager = nullptr;

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// Wakes the clean-up thread, waits until it has finished and ends the process.
void signal_handler(int signal_num) {
  std::cout << std::endl << "Interrupt signal: " << signal_num << std::endl;
  std::unique_lock<std::mutex> lock(interrupt_mutex);
  interrupt = 1;
  // The wait releases the mutex, which CleanUp needs in order to proceed, and the notice is
  // repeated each second. A signal that comes before the clean-up thread has started is not lost,
  // since interrupt stays 1 and that thread's wait then passes at once.
  while (!done) {
    interrupt_condition.notify_all();
    interrupt_condition.wait_for(lock, std::chrono::seconds(1));
  }
  std::cout << "Exit now" << std::endl;
  // _exit runs no static destructors and flushes no C++ streams, so the output is flushed by hand.
  std::cout.flush();
  ::_exit(0);
}

// SIGINT and SIGTERM are blocked in every thread and taken here, outside signal context.
// Further signals stay pending while the first one is handled.
void SignalThread() {
  const sigset_t signals = StopSignals();
  int signal_num = 0;
  if (sigwait(&signals, &signal_num) == 0) signal_handler(signal_num);
}

void CleanUp() {
  std::unique_lock<std::mutex> lock(interrupt_mutex);
  interrupt_condition.wait(lock, [] { return interrupt == 1; });
  // A request that pauses (a registration's waiting time) would hold up the unregistration.
  if (connection_manager != nullptr) connection_manager->StopWaiting();
  if (server) {
    std::cout << "Unregister service" << std::endl;
    server->unregisterService(SERVICE_NAME);
    // Run's thread may still be inside the server loop: the server is given up, not closed.
    server.release();
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (connection_manager != nullptr) {
    std::cout << "UnregisterSubscribers" << std::endl;
    // Both unregistrations need the memory manager for the segments, so it is deleted last, after
    // the connection manager that holds a pointer to it.
    connection_manager->UnregisterSubscribers();
    std::cout << "UnregisterPublishers" << std::endl;
    connection_manager->UnregisterPublishers();
    std::cout << "Delete connection_manager" << std::endl;
    delete connection_manager;
    connection_manager = nullptr;
  }
  if (memory_manager != nullptr) {
    std::cout << "Delete memory_manager" << std::endl;
    delete memory_manager;
    memory_manager = nullptr;
  }
  // Ends the loop in signal_handler, which can go on once this function releases the mutex.
  done = true;
  interrupt_condition.notify_all();
}

}  // namespace

VyxDataBroker::VyxDataBroker() : logger(nullptr), URI_PATH("/broker"), exit_status(0) {}

VyxDataBroker::~VyxDataBroker() = default;

// False means that the process should end with exit_status: 0 when the help was shown, 2 for any
// other failure to parse. A result of 1 from the parser turns on debug logging.
bool VyxDataBroker::Init(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the mask.
  const sigset_t signals = StopSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals, &previous);

  logger = new vyx::VyxLogger("VyxBroker", argv[0]);
  logger->configure("VyxBroker");
  auto* builder = new vyx::CommandLineParserBuilder();
  vyx::CommandLineParser parser = builder->buildBrokerParser(uri_string, config_file);
  delete builder;
  const int parsed = parser.parse(argc, argv);
  if (parsed < 0) {
    delete logger;
    logger = nullptr;
    exit_status = parser.showedHelp() ? 0 : 2;
    // No thread will call sigwait on this path, so the old mask is restored; otherwise SIGINT and
    // SIGTERM would stay pending without effect.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;
  }
  if (parsed == 1) logger->setLogLevel(vyx::VyxLogger::VYX_DEBUG);
  std::thread(SignalThread).detach();
  return true;
}

std::string VyxDataBroker::ExtractPort(std::string uri, int& string_index) const {
  const auto colon = uri.rfind(':');
  const size_t begin = colon == std::string::npos ? 0 : colon + 1;
  size_t end = begin;
  while (end < uri.size() && std::isdigit(static_cast<unsigned char>(uri[end])) != 0) ++end;
  string_index = static_cast<int>(end);
  return uri.substr(begin, end - begin);
}

bool VyxDataBroker::CheckPath(std::string& uri, int string_index) {
  if (static_cast<size_t>(string_index) < uri.size()) {
    if (uri.substr(string_index) == URI_PATH) return true;
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_ERROR, "Invalid URI!");
    return false;
  }
  uri += URI_PATH;
  return true;
}

int VyxDataBroker::Run() {
  vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "Starting VyxBroker...");
  int string_index = 0;
  const std::string port = ExtractPort(uri_string, string_index);
  if (!CheckPath(uri_string, string_index)) {
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "VyxBroker stopped");
    return 1;
  }
  memory_manager = new vyx::VyxMemoryManager(logger, port);
  memory_manager->PopulateInBackground();
  try {
    auto factory = tavo::quib::loadQuibForUri(uri_string, tavo::quib::QuibProperties());
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "Server URI: " + uri_string);
    const network::uri uri(uri_string);
    server = factory->getQuib(uri)->createServer(uri, tavo::quib::rr::qos::QoSList(), tavo::quib::QuibProperties());
    connection_manager = new vyx::VyxConnectionManager(memory_manager, logger, uri_string, config_file);
    // The middleware shares the service without owning it: only the clean-up deletes it.
    server->registerService<tavo::vyx::datatransfer::DataBrokerRegistration>(
        SERVICE_NAME, std::shared_ptr<tavo::vyx::datatransfer::DataBrokerRegistration>(
                          connection_manager, [](tavo::vyx::datatransfer::DataBrokerRegistration*) {}));
    connection_manager->RemoveLeftoverSegments();
    // CleanUp may release the unique_ptr while run() is still going. Release does not destroy the
    // server, so this plain pointer stays valid for the loop.
    tavo::quib::rr::Server* serving = server.get();
    std::thread(CleanUp).detach();
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "Server ready");
    serving->run();
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "Server finished");
  } catch (const std::exception& e) {
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_ERROR, "VyxBroker: " + vyx::ExceptionText(e));
    vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "VyxBroker stopped");
    std::lock_guard<std::mutex> lock(interrupt_mutex);
    // The server goes first, as it refers to the connection manager without owning it. The
    // pointers are set to null so that a clean-up thread woken later finds nothing left to delete.
    server.reset();
    delete connection_manager;
    connection_manager = nullptr;
    delete memory_manager;
    memory_manager = nullptr;
    return 1;
  }
  vyx::VyxLogger::writeToLogger(logger, vyx::VyxLogger::VYX_INFO, "VyxBroker stopped");
  return 0;
}
