// Whole files as bytes, for the network and checkpoint files: a write goes to PATH.part
// and is renamed over PATH only once complete, so that a reader (the engine loading a
// network, a resume) never finds half a file where a whole one was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// False with a message when the file cannot be written.
bool train_file_write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
// Reads at most limit + 1 bytes (so that a reader can tell a file above its limit);
// false with a message when the file cannot be opened or read.
bool train_file_read(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* error);
