/*
 * Serves a program's console, file, memory and termination requests from strings and maps in
 * memory, so that a test can inspect every effect afterwards. Each service first passes through
 * begin, which logs the call and decides by its number whether it fails; only then does it touch
 * the shared state. Open files live in a handle table that refers to the stored files by name, so
 * several handles can see the same bytes. A run ends when terminate throws and run catches the
 * status.
 */
#include "tests/host_memory.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "frame/codes.h"

namespace test {

const char* service_name(Service service) {
  switch (service) {
    case Service::DEVICE_QUERY: return "device query";
    case Service::READ_CONSOLE: return "console read";
    case Service::READ: return "read";
    case Service::WRITE: return "write";
    case Service::WRITE_DIRECT: return "direct write";
    case Service::OPEN: return "open";
    case Service::CREATE: return "create";
    case Service::SEEK: return "seek";
    case Service::CLOSE: return "close";
    case Service::ALLOCATE: return "allocate";
    case Service::INSTALL_HANDLERS: return "install handlers";
    case Service::RESTORE_HANDLERS: return "restore handlers";
    case Service::TERMINATE: return "terminate";
  }
  return "?";
}

// Other exceptions pass through, and the host stays in use after the return.
int MemoryHost::run(const std::function<void()>& program) {
  frame::use_host(*this);
  try {
    program();
  } catch (const Terminated& ended) {
    return ended.status;
  }
  return RETURNED;
}

// Calls count from 1, as the entry is logged first: fail_call 3 fails the third call. The number
// is taken before the break handler runs, since the handler may log calls of its own. A handler
// that throws leaves the service without effect.
bool MemoryHost::begin(Call call) {
  calls.push_back(std::move(call));
  const std::size_t number = calls.size();
  if (number == break_call && on_break_ != nullptr) on_break_();
  return number == fail_call;
}

// Must follow begin, because the log's length serves as the current call's number. With
// short_count 10, a request for 100 bytes becomes 10 and one for 4 stays 4.
std::size_t MemoryHost::limit(std::size_t size) const {
  return calls.size() == short_call ? std::min(size, short_count) : size;
}

frame::HandleKind MemoryHost::look_at(frame::Handle handle) {
  if (begin({Service::DEVICE_QUERY, handle, {}, 0})) return {true, {}};
  if (handle != frame::STANDARD_OUTPUT) return {false, {}};
  // The identity is computed from the name as in open and create, so output redirected into a file
  // compares equal to that file.
  return {output_is_device, output_file.empty() ? frame::FileIdentity{} : identity_of(output_file)};
}

frame::Transfer MemoryHost::transfer_in(frame::Handle handle, void* buffer, std::size_t size, std::size_t most) {
  if (handle == frame::STANDARD_INPUT) {
    const std::size_t count = std::min({limit(size), most, input.size() - input_taken});
    std::memcpy(buffer, input.data() + input_taken, count);
    input_taken += count;
    return {0, count};
  }
  auto it = open_.find(handle);
  if (it == open_.end()) return {frame::INVALID_HANDLE, 0};
  const std::string& bytes = files[it->second.name].bytes;
  // A seek may leave the position past the end; without this clamp the subtraction below would
  // wrap. In a 10-byte file at position 50, start is 10 and count 0.
  const std::size_t start = std::min(it->second.position, bytes.size());
  const std::size_t count = std::min(limit(size), bytes.size() - start);
  std::memcpy(buffer, bytes.data() + start, count);
  it->second.position = start + count;
  return {0, count};
}

frame::Transfer MemoryHost::read_console(frame::Handle handle, void* buffer, std::size_t size) {
  if (begin({Service::READ_CONSOLE, handle, {}, size})) return {fail_code, 0};
  // The chunk sizes repeat in turn: with 1 and 3, successive reads get at most 1, 3, 1, 3 bytes. A
  // read failed by begin uses up no turn.
  const std::size_t most = input_chunks.empty() ? input_chunk : input_chunks[console_reads_++ % input_chunks.size()];
  return answer(transfer_in(handle, buffer, size, most));
}

frame::Transfer MemoryHost::read(frame::Handle handle, void* buffer, std::size_t size) {
  if (begin({Service::READ, handle, {}, size})) return {fail_code, 0};
  return answer(transfer_in(handle, buffer, size, SIZE_MAX));
}

frame::Transfer MemoryHost::write(frame::Handle handle, const void* buffer, std::size_t size) {
  if (begin({Service::WRITE, handle, {}, size})) return {fail_code, 0};
  const char* bytes = static_cast<const char*>(buffer);
  if (handle == frame::STANDARD_OUTPUT) {
    const std::size_t count = limit(size);
    output.append(bytes, count);
    // Records the size asked for, even when the write was cut short.
    output_writes.push_back(size);
    return answer(frame::Transfer{0, count});
  }
  auto it = open_.find(handle);
  if (it == open_.end()) return {frame::INVALID_HANDLE, 0};
  // A full disk shows as a short count with code 0: with 100 bytes free, a write of 128 stores 100
  // and the next stores none. Overwriting uses up space too.
  const std::size_t count = std::min(limit(size), free_space);
  free_space -= count;
  std::string& contents = files[it->second.name].bytes;
  // Fills the gap left by a seek past the end; replace would throw for a position beyond the size.
  if (contents.size() < it->second.position) contents.resize(it->second.position, '\0');
  contents.replace(it->second.position, count, bytes, count);
  it->second.position += count;
  return answer(frame::Transfer{0, count});
}

void MemoryHost::write_direct(std::string_view text) {
  if (begin({Service::WRITE_DIRECT, frame::STANDARD_OUTPUT, {}, text.size()})) return;
  output.append(text);
}

frame::FileIdentity MemoryHost::identity_of(const std::string& file_name) const {
  return {1, std::hash<std::string>{}(file_name) | 1};
}

frame::Opened MemoryHost::open(std::string_view name, std::uint8_t access) {
  if (begin({Service::OPEN, -1, std::string(name), 0})) return {fail_code, -1};
  const std::string file_name(name);
  auto it = files.find(file_name);
  if (it == files.end()) return {frame::FILE_NOT_FOUND, -1};
  if (it->second.read_only && access != 0) return {frame::ACCESS_DENIED, -1};
  const frame::Handle handle = next_handle_++;
  open_[handle] = {file_name, 0};
  return answer(frame::Opened{0, handle, identity_of(file_name)});
}

frame::Opened MemoryHost::create(std::string_view name, std::span<const frame::FileIdentity> keep_apart) {
  if (begin({Service::CREATE, -1, std::string(name), 0})) return {fail_code, -1};
  const std::string file_name(name);
  // Checked before the file is emptied, so a refused create leaves its bytes intact.
  for (const frame::FileIdentity& identity : keep_apart) {
    if (files.contains(file_name) && identity_of(file_name) == identity) return {frame::SAME_INPUT_AND_OUTPUT, -1};
  }
  MemoryFile& file = files[file_name];
  if (file.read_only) return {frame::ACCESS_DENIED, -1};
  file.bytes.clear();
  const frame::Handle handle = next_handle_++;
  open_[handle] = {file_name, 0};
  return answer(frame::Opened{0, handle, identity_of(file_name)});
}

std::uint16_t MemoryHost::seek(frame::Handle handle, std::uint32_t offset) {
  if (begin({Service::SEEK, handle, {}, offset})) return fail_code;
  if (handle == frame::STANDARD_INPUT) {
    // Clamped because transfer_in subtracts this from the input's size.
    input_taken = std::min<std::size_t>(offset, input.size());
    return 0;
  }
  auto it = open_.find(handle);
  if (it == open_.end()) return frame::INVALID_HANDLE;
  it->second.position = offset;
  return answer(std::uint16_t{0});
}

std::uint16_t MemoryHost::close(frame::Handle handle) {
  const bool fails = begin({Service::CLOSE, handle, {}, 0});
  // A failed close still releases the handle, as a real system does.
  const bool was_open = open_.erase(handle) == 1;
  if (fails) return fail_code;
  return answer(was_open ? std::uint16_t{0} : std::uint16_t{frame::INVALID_HANDLE});
}

void* MemoryHost::allocate(std::size_t size) {
  if (begin({Service::ALLOCATE, -1, {}, size}) || size > free_memory) return nullptr;
  free_memory -= size;
  blocks_.push_back(std::make_unique<unsigned char[]>(size));
  // The block's content is undefined; make it visibly so.
  std::memset(blocks_.back().get(), 0xA5, size);
  return blocks_.back().get();
}

void MemoryHost::install_handlers(void (*on_break)()) {
  begin({Service::INSTALL_HANDLERS, -1, {}, 0});
  // Set after begin, so a break at this very call runs the previous handler, if there is one.
  on_break_ = on_break;
}

void MemoryHost::restore_handlers() {
  begin({Service::RESTORE_HANDLERS, -1, {}, 0});
  on_break_ = nullptr;
}

void MemoryHost::terminate(std::uint8_t status) {
  begin({Service::TERMINATE, -1, {}, status});
  throw Terminated{status};
}

}  // namespace test
