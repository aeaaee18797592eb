/*
 * Gathers appended bytes in order and hands them to the sink in runs; BufferReset comes first, as
 * it sets the sink and the length.
 */
#include "platform/append_buffer.h"

#include <string.h>

void BufferReset(AppendBuffer* b, void (*sink)(const char*, int)) {
  b->sink = sink;
  b->length = 0;
  b->pricing = 0;
  b->priced = 0;
}

void BufferAppend(AppendBuffer* b, const char* bytes, int count) {
  if (count <= 0) return;
  if (b->pricing) {
    b->priced += count;
    return;
  }
  if (count > kAppendBufferMax) count = kAppendBufferMax;
  // With 65,000 bytes held and 1,000 coming, 66,000 passes 65,536: the 65,000 go out first.
  if (b->length + count > kAppendBufferMax) BufferSend(b);
  memcpy(b->bytes + b->length, bytes, static_cast<size_t>(count));
  b->length += count;
}

void BufferSend(AppendBuffer* b) {
  if (b->length > 0) b->sink(b->bytes, b->length);
  b->length = 0;
}
