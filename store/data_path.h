// The rule by which both data files turn their relative names into full
// paths below the current directory, creating the folders on the way.
#pragma once

inline constexpr int kMaxPathChars = 260;

// Joins the current directory, "/" and the relative name (whose backslashes
// become "/") into fullPath, and makes every folder of it exist, outermost
// first; the last component is the file itself and is not created. Fails
// when the current directory or the result would need 260 characters or
// more, or when a folder cannot be created or a component is not a folder.
// On failure fullPath holds an empty string.
bool ResolveDataPath(const char* relativePath, char (&fullPath)[kMaxPathChars]);

// A data file's relative name: its name pattern (kSettingsPathFormat,
// kRecordPathFormat) formatted with the program's short name.
void FormatDataFileName(const char* pattern, char (&relativePath)[kMaxPathChars]);
