#pragma once

// Whether a snapshot the program saved (KV_SNAPSHOT) shows the lab: the share
// of its pixels that are the lab background's, read from the lab's block.

#include <filesystem>

namespace kvtest {

// 0 when the snapshot or the block cannot be read, or the sizes differ.
double LabBackgroundShare(const std::filesystem::path& snapshot,
                          const std::filesystem::path& labBlock);

// Room for the control-bar icons, the lab's buttons and the parts in the bin
// drawn over the background.
inline constexpr double kLabShare = 0.8;

} // namespace kvtest
