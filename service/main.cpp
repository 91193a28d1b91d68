// viduv-service: the web service the game's home scene talks to.

#include <cstdio>
#include <string>

#include "service/ServiceCommands.h"

namespace service {

// One string literal, so the pointer stays valid for the whole run and needs no freeing. The
// default address and database name are spelled out in the text; a change to kDefaultListen or
// kDefaultDb must be repeated here.
const char* usage() {
    return "usage:\n"
           "  viduv-service serve [--listen ADDR:PORT] [--db FILE] [--public-base URL]\n"
           "      (defaults: 127.0.0.1:8080, viduv-service.db; port 0 picks a free one)\n"
           "  viduv-service admin --db FILE add-notice --title T --link URL --button TEXT --banner PICTURE"
           " [--width W --height H]\n"
           "  viduv-service admin --db FILE list-notices\n"
           "  viduv-service admin --db FILE remove-notice ID\n"
           "  viduv-service admin --db FILE publish-update --bid B --os OS --version V --title T --details D"
           " --link URL [--required]\n"
           "  viduv-service admin --db FILE list-updates\n"
           "  viduv-service admin --db FILE withdraw-update ID\n"
           "  viduv-service export DIR [--db FILE] [--public-base URL] [--bvrs V]...\n";
}

}  // namespace service

int main(int argc, char** argv) {
    // Skips the program name and the command: "export out --bvrs 1.2" leaves {"out", "--bvrs",
    // "1.2"}. With no command the range starts at its own end, so the list is empty.
    const service::Words words(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "serve") return service::serveCommand(words);
    if (command == "admin") return service::adminCommand(words);
    if (command == "export") return service::exportCommand(words);
    // Help that was asked for goes to stdout with status 0; a missing or unknown command prints
    // the same text to stderr and returns 2.
    if (command == "--help" || command == "help") {
        std::fputs(service::usage(), stdout);
        return 0;
    }
    std::fputs(service::usage(), stderr);
    return 2;
}
