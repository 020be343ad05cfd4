// blocking_output.cjs - loaded by build-web-tests/node-run before a program:
// node leaves a pipe on standard output or error non-blocking, and the
// program's plain writes to it (the WebAssembly module writes straight to
// the descriptor) would then fail with EAGAIN whenever the reader lags.
for (const stream of [process.stdout, process.stderr]) {
  if (stream._handle && typeof stream._handle.setBlocking === 'function') stream._handle.setBlocking(true);
}
