// The end-to-end tests' view of the screen: the shared screen reading, and the main window's
// places and colours they press and look for.
#pragma once

#include "support/screen.h"

namespace e2e {

using test_support::BlankOf;
using test_support::BoardCell;
using test_support::Centre;
using test_support::Image;
using test_support::kBlank;
using test_support::kSwatchNames;
using test_support::kUnknown;
using test_support::PatternCell;
using test_support::ReadGrid;
using test_support::Rect;
using test_support::Rgb;
using test_support::Swatches;
using test_support::UpperTriangle;

// The designed places the tests press and read (blocker/geometry.h).
constexpr Rect Of(const Place& p) { return {p.left, p.top, p.width, p.height}; }
inline constexpr Rect kNewGame = Of(designed::kNewGameButton);
inline constexpr Rect kHelpButton = Of(designed::kHelpButton);
inline constexpr Rect kClose = Of(designed::kCloseButton);
inline constexpr Rect kSfxBox = Of(designed::kSfxBox);
inline constexpr Rect kSfxLabel = Of(designed::kSfxLabel);
inline constexpr Rect kMovesPanel = Of(designed::kMovesCounter);
inline constexpr Rect kTimePanel = Of(designed::kTimeCounter);
inline constexpr Rect kHelpPanel = Of(designed::kHelpPanel);
inline constexpr Rect kHelpOk = Of(designed::kHelpOk.On(designed::kHelpPanel));
inline constexpr Rect kHelpLink = Of(designed::kHelpLink.On(designed::kHelpPanel));
inline constexpr Rgb kCream{255, 251, 240};
inline constexpr Rgb kPanelBlue{0, 64, 128};

// How often the end-to-end tests look again: reading the screen is slow, and polling it less
// often leaves the game under test the CPU.
inline constexpr int kPollMs = 50;

}  // namespace e2e
