// Resolving the two paths into directory and name, and walking the pairs.
#pragma once

#include <string>

#include "flc/settings.h"

// Pairing kinds: file to file; file to directory (either way); pattern to
// pattern; and the last two over whole trees (option S).
inline constexpr int kPairFiles = 1;
inline constexpr int kPairFileAndDirectory = 2;
inline constexpr int kPairPatterns = 3;
inline constexpr int kPairFileAndTree = 4;
inline constexpr int kPairTrees = 5;

// What the describing scan made of one path.
struct ResolvedPath {
  std::string directory;
  std::string name;
  bool pattern = false;
};

// The pairing plan of two resolved paths.
struct PairPlan {
  int kind = kPairFiles;
  // The name used on both sides (kinds 2 to 5).
  std::string name;
};

// Resolves `path` with the describing scan. False when the scan finds
// nothing (it has said so on standard error).
bool FlcResolvePath(const FlcRun& run, const std::string& path, ResolvedPath* resolved);

// The pairing kind and the shared name of two resolved paths.
PairPlan FlcChoosePairing(const ResolvedPath& path1, const ResolvedPath& path2, bool subdirs);

// Builds the pairs of the plan and hands each to FlcCompareFileInfo.
void FlcWalkPairs(FlcRun* run, const PairPlan& plan, const ResolvedPath& path1,
                  const ResolvedPath& path2);

// The main flow after parsing: resolution, pairing and the walk; the usage
// text when a path cannot be resolved.
void FlcResolveAndPair(FlcRun* run);
