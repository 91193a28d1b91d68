#pragma once
// The process-wide table of live request implementations, keyed by address
// token. A reply names its request by token; only a request found here may
// receive it, so a reply for a destroyed request is dropped instead of
// reaching freed memory. Main thread only.

class QVHTTPRequestImplBase;

namespace QVLiveRequestTable {

void enter(long token, QVHTTPRequestImplBase* request);
void leave(long token);
// The live request under the token, or null.
QVHTTPRequestImplBase* find(long token);
// Number of live requests (for tests).
int size();

}  // namespace QVLiveRequestTable
