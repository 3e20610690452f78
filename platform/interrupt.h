// SIGINT and SIGTERM as a request to stop: the show ends the way Escape ends
// it (tweaks saved, a capture finished), where a default handler would kill
// it with its files half written. A second signal kills as usual, so a stuck
// program can still be stopped.
#pragma once

namespace Platform {

// Installs the handlers; before SDL starts, which then keeps them.
void CatchInterrupts();
// Makes the signals that a failed write raises harmless, for the whole
// process and first thing: a closed stderr or a pipe whose reader went away
// (SIGPIPE) and a file past `ulimit -f` (SIGXFSZ) would otherwise kill the
// program with its files half written. The write fails instead (EPIPE,
// EFBIG), and the writer says so and closes its files in good order.
void IgnoreWriteSignals();
// The signal that asked the show to stop, or 0.
int InterruptSignal();
// "SIGINT", "SIGTERM", or "signal N".
const char* SignalName(int signal);

}  // namespace Platform
