#include "frame/bytefile.h"

#include <array>

#include "frame/console.h"
#include "frame/failure.h"

namespace frame {

std::uint8_t file_mode = 2;

namespace {

// Shared by open_existing and create_file; returns false when the steps stop.
bool prepare_open(ByteFile& file) {
  if (file.state == FileState::OPEN) close_file(file);
  if (file.state == FileState::NEVER_BOUND) {
    io_result = FILE_NEVER_BOUND;
    return false;
  }
  return true;
}

void finish_open(ByteFile& file, const Opened& opened, std::uint16_t record_size, bool standard = false) {
  if (opened.code != NO_FAILURE) {
    io_result = opened.code;
    return;
  }
  file.standard = standard;
  file.handle = opened.handle;
  file.identity = opened.identity;
  file.state = FileState::OPEN;
  file.record_size = record_size;
}

// A name holding a NUL would reach every system as the shorter name before
// it, another file than the one named: refused with code, before any call.
bool name_holds_nul(const ByteFile& file, std::uint16_t code) {
  if (file.name.view().find('\0') == std::string_view::npos) return false;
  io_result = code;
  return true;
}

// False, with FILE_NOT_OPEN recorded, unless the file is open.
bool require_open(const ByteFile& file) {
  if (file.state == FileState::OPEN) return true;
  io_result = FILE_NOT_OPEN;
  return false;
}

// Shared by read_exact and write_exact: one request for the whole block, and
// short_code when fewer whole records moved than asked.
template <typename Request>
void transfer_exact(ByteFile& file, std::uint16_t count, std::uint16_t short_code, Request request) {
  if (!require_open(file)) return;
  // Never a write of zero bytes: on some systems it cuts the file.
  if (count == 0 || file.record_size == 0) return;
  const Transfer done = request(static_cast<std::size_t>(count) * file.record_size);
  if (done.code != NO_FAILURE) {
    io_result = done.code;
  } else if (done.count / file.record_size != count) {
    io_result = short_code;
  }
}

}  // namespace

void bind_file(ByteFile& file, std::string_view name) {
  file.handle = 0;
  file.state = FileState::CLOSED;
  file.name = Text(name);
  file.identity = {};
  file.standard = false;
}

void open_existing(ByteFile& file, std::uint16_t record_size) {
  if (!prepare_open(file)) return;
  if (file.name.size() == 0) {
    finish_open(file, {NO_FAILURE, STANDARD_INPUT}, record_size, true);
    return;
  }
  if (name_holds_nul(file, FILE_NOT_FOUND)) return;
  const Opened opened = host().open(file.name, file_mode);
  // Console text gathered for standard output is written at the end, from
  // its start: into the input, it would overwrite what the run read. Also
  // when the open failed on the caller's own handle to that file.
  if (opened.identity.known() && opened.identity == standard_output_identity()) {
    if (opened.code == NO_FAILURE) host().close(opened.handle);
    stop_console_output();
    io_result = SAME_INPUT_AND_OUTPUT;
    return;
  }
  finish_open(file, opened, record_size);
}

void create_file(ByteFile& file, std::uint16_t record_size, const ByteFile* keep_apart) {
  if (!prepare_open(file)) return;
  if (file.name.size() == 0) {
    finish_open(file, {NO_FAILURE, STANDARD_OUTPUT}, record_size, true);
    return;
  }
  if (name_holds_nul(file, PATH_NOT_FOUND)) return;
  // Never the input under another name, nor the file that standard output is
  // open on: the console text would end up inside the output.
  std::array<FileIdentity, 2> apart{};
  std::size_t count = 0;
  if (keep_apart != nullptr && keep_apart->identity.known()) apart[count++] = keep_apart->identity;
  if (standard_output_identity().known()) apart[count++] = standard_output_identity();
  finish_open(file, host().create(file.name, std::span(apart).first(count)), record_size);
}

void seek_file(ByteFile& file, std::int32_t position) {
  if (!require_open(file)) return;
  const auto offset = static_cast<std::uint32_t>(position) * file.record_size;
  const std::uint16_t code = host().seek(file.handle, offset);
  if (code != NO_FAILURE) io_result = code;
}

void read_exact(ByteFile& file, void* buffer, std::uint16_t count) {
  transfer_exact(file, count, SHORT_READ, [&](std::size_t bytes) { return host().read(file.handle, buffer, bytes); });
}

void write_exact(ByteFile& file, const void* buffer, std::uint16_t count) {
  transfer_exact(file, count, SHORT_WRITE, [&](std::size_t bytes) { return host().write(file.handle, buffer, bytes); });
}

void close_file(ByteFile& file) {
  if (!require_open(file)) return;
  if (!file.standard) {
    const std::uint16_t code = host().close(file.handle);
    if (code != NO_FAILURE) io_result = code;
  }
  file.state = FileState::CLOSED;
}

}  // namespace frame
