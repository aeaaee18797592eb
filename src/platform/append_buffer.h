// One frame's bytes on their way to the terminal: an append buffer that only
// takes bytes. It calls nothing but its sink, and that only with the bytes it
// holds: when an append would not fit (a frame larger than the buffer), what
// it holds goes to the sink first, so that no append is split; the rest goes
// when its owner sends it. While pricing, appends are only counted, so that
// what a choice would cost can be tried and taken back, however full the
// buffer is.
#pragma once

constexpr int kAppendBufferMax = 64 * 1024;

struct AppendBuffer {
  void (*sink)(const char* bytes, int count);  // receives the bytes
  char bytes[kAppendBufferMax];                // bytes not yet handed to the sink
  int length;                                  // bytes in bytes
  int pricing;                                 // 1: appends are counted in priced, not kept
  int priced;                                  // bytes appended while pricing
};

// Empty, not pricing, handing its bytes to sink.
void BufferReset(AppendBuffer* b, void (*sink)(const char*, int));
// Takes count bytes (at most kAppendBufferMax), whole.
void BufferAppend(AppendBuffer* b, const char* bytes, int count);
// Hands what it holds to the sink, if anything, and empties.
void BufferSend(AppendBuffer* b);
