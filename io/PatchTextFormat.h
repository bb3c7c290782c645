/*
 * Keeps the key words, prefixes, size limit and error texts of the patch format in one place, so
 * that reading and writing agree on them. The key words are matched byte for byte, so changing one
 * changes which lines are recognised.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Fixed texts and limits of the ".kestrune" patch text.
namespace kestrune::io {

// The writer puts this number in the header line; the reader hands the number it finds there to
// the migration step instead.
inline constexpr std::uint32_t kPatchFormatVersion = 18;
inline constexpr std::string_view kPatchHeaderKey = "KESTRUNE_PATCH";
inline constexpr std::string_view kPatchNameKey = "name";
inline constexpr std::string_view kPatchTagsKey = "tags";
// Tested before the three longer morph keys, so each of those has to keep starting with this text
// or its lines would never be reached.
inline constexpr std::string_view kMorphKeyPrefix = "morph.";
inline constexpr std::string_view kMorphPositionKey = "morph.position";
inline constexpr std::string_view kMorphAKeyPrefix = "morph.a.";
inline constexpr std::string_view kMorphBKeyPrefix = "morph.b.";

// Texts, names and whole files are limited to 4 MiB of bytes.
inline constexpr std::size_t kPatchTextByteLimit = 4u * 1024u * 1024u;

inline constexpr const char* kPatchTooLargeMessage = "Kestrune patch exceeds the 4 MiB file limit";
inline constexpr const char* kNotAPatchMessage = "not a Kestrune patch";
inline constexpr const char* kInvalidIntegerMessage = "Invalid patch integer";
inline constexpr const char* kInvalidNumberMessage = "Invalid patch number";
inline constexpr const char* kTextFieldTooLongMessage = "Patch text field is too long";
inline constexpr const char* kCannotOpenPatchMessage = "cannot open Kestrune patch";
inline constexpr const char* kIncompleteReadMessage = "cannot read complete Kestrune patch";
inline constexpr const char* kChangedWhileReadingMessage = "Kestrune patch changed while reading";
inline constexpr const char* kCannotWritePatchMessage = "cannot write Kestrune patch";
inline constexpr const char* kWriteFailedMessage = "failed writing Kestrune patch";

} // namespace kestrune::io
