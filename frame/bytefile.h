// Checked byte-file transfers: a named file, opened or created, moved in one
// block of exact length. Every operation but bind_file leaves its failure code
// in io_result for the caller's check_io; none reads or clears io_result.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/host.h"
#include "frame/text.h"

namespace frame {

enum class FileState : std::uint8_t { NEVER_BOUND, CLOSED, OPEN };

struct ByteFile {
  Handle handle = 0;
  FileState state = FileState::NEVER_BOUND;
  // The handle is a standard one that the process was handed (the empty
  // name), not one the run opened: it is never closed. Decided by how the
  // handle came, not by its number, since a file opened while a standard
  // handle was closed gets that handle's number.
  bool standard = false;
  std::uint16_t record_size = 0;
  // Holds every name a caller can form (TEXT_MAX), so none is cut to another.
  Text name;
  // Which file the last open or create reached, for telling two names of one
  // file apart from two files.
  FileIdentity identity{};
};

// Access code for open_existing: 0 read only, 1 write only, 2 read and write.
extern std::uint8_t file_mode;

// Closed and named; cannot fail.
void bind_file(ByteFile& file, std::string_view name);

// Open at position 0 with access file_mode; an empty name is standard input.
// Failure: the host's code (FILE_NEVER_BOUND if never bound, FILE_NOT_FOUND
// for a name holding a NUL, SAME_INPUT_AND_OUTPUT when the file is the one
// standard output is open on, which then gets nothing more), file closed.
void open_existing(ByteFile& file, std::uint16_t record_size);

// Created, or emptied, and open for reading and writing; an empty name is
// standard output. Failure: the host's code (FILE_NEVER_BOUND if never bound,
// PATH_NOT_FOUND for a name holding a NUL, SAME_INPUT_AND_OUTPUT when the
// name reaches the file that keep_apart was last opened on, or the file
// standard output is open on), an existing file untouched, file closed.
void create_file(ByteFile& file, std::uint16_t record_size, const ByteFile* keep_apart = nullptr);

// The next transfer starts at position records. A position past the end is no
// failure. Failure: FILE_NOT_OPEN or the host's code.
void seek_file(ByteFile& file, std::int32_t position);

// Exactly count records, in one request. Failure: SHORT_READ (the buffer holds
// what came), FILE_NOT_OPEN or the host's code.
void read_exact(ByteFile& file, void* buffer, std::uint16_t count);

// Exactly count records, in one request. Failure: SHORT_WRITE (the file keeps
// what was accepted), FILE_NOT_OPEN or the host's code.
void write_exact(ByteFile& file, const void* buffer, std::uint16_t count);

// Closed afterwards, also when the host fails. Failure: FILE_NOT_OPEN (file
// unchanged) or the host's code. A standard handle taken for the empty name
// stays open.
void close_file(ByteFile& file);

}  // namespace frame
