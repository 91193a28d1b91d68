/*
 * Maps tokens to request pointers it doesn't own, so a request must leave before it is destroyed.
 */
#include "web/QVLiveRequestTable.h"

#include <unordered_map>

namespace {

std::unordered_map<long, QVHTTPRequestImplBase*>& table() {
    static std::unordered_map<long, QVHTTPRequestImplBase*> live;
    return live;
}

}  // namespace

namespace QVLiveRequestTable {

// A second enter under the same token replaces the first pointer.
void enter(long token, QVHTTPRequestImplBase* request) { table()[token] = request; }

void leave(long token) { table().erase(token); }

QVHTTPRequestImplBase* find(long token) {
    const auto it = table().find(token);
    return it != table().end() ? it->second : nullptr;
}

int size() { return static_cast<int>(table().size()); }

}  // namespace QVLiveRequestTable
