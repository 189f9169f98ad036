// vyxRemoteClient: sends one remote command to an image widget of a running viewer and prints
// the reply.
#include <cstdio>
#include <iostream>
#include <string>

#include "vyx/VyxRemoteClient.h"

int main(int argc, char** argv) {
  // Output reaches a pipe or file as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int status = 0;
  {
    vyx::VyxRemoteClient client;
    if (client.Init(argc, argv)) {
      const std::string result = client.Run();
      std::cout << "Response received: " << result << std::endl;
    }
    std::cout << "VyxRemoteClient stopped" << std::endl;
    status = client.get_exit_status();
  }
  return status;
}
