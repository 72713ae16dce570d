#pragma once

namespace platform {

// The attribute word, with Windows' bit values.
namespace Attr {
inline constexpr int Normal = 0;
inline constexpr int ReadOnly = 1;
inline constexpr int Hidden = 2;
inline constexpr int System = 4;
inline constexpr int Directory = 16;
inline constexpr int Archive = 32;
} // namespace Attr

} // namespace platform
