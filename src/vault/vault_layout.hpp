/*
 * Gives the bare entry names that other code joins onto a folder path or compares with a folder's
 * own name.
 */
#pragma once
// Names of the vault's fixed folders and files.

namespace vellox::vault {

// The tree walk skips a folder of this name at every depth.
inline constexpr const char* kOwnFolder = ".lumadorix";
inline constexpr const char* kIndexFile = "index.sqlite";
inline constexpr const char* kMacrosFile = "macros.json";
inline constexpr const char* kAutoLogFolder = "Auto Log";
inline constexpr const char* kInboxFolder = "Inbox";
// Its presence makes a folder a session, which the tree shows as a leaf.
inline constexpr const char* kMetadataFile = "metadata.json";
inline constexpr const char* kNotesFile = "notes.md";
inline constexpr const char* kCommentsFile = "comments.json";
inline constexpr const char* kLogFile = "log.jsonl";

}  // namespace vellox::vault
