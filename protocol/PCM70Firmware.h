#pragma once

// The PCM 70's two firmware generations (firmware combo ids). Any other value is read as firmware 3.
namespace pcm70 { enum Firmware { firmware2 = 2, firmware3 = 3 }; }
