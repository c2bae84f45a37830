// Plane 3 (E000h) is there for the processor only in 16-colour mode; in
// 8-colour mode its window reads FFh and keeps nothing written to it.  The
// mode register cannot be read, so a program that must know tries a byte.
#pragma once

// True when the E000h window reaches plane 3.  Tries the plane's last byte,
// which no screen line shows, and leaves it as it was.  The graphic charger
// must be off.
bool FourthPlaneMapped();

// Plane 3 of the page written, all 32 KiB set to 0.
void ClearFourthPlane();
