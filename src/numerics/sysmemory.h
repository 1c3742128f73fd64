#pragma once
// The memory this machine can still give the program, for computations that would build tables
// of gigabytes: they refuse what cannot fit instead of swapping for minutes or being ended by the
// system.

// Bytes the system can hand out now without swapping (on Linux MemAvailable of /proc/meminfo,
// elsewhere the free physical pages), lowered to what the process's address-space limit still
// allows; 0 when unknown.
double availablememory();

// Bytes of address space the process holds now (what an address-space limit counts); 0 when
// unknown.
double addressspaceinuse();

// Tests: the figure availablememory answers from now on; 0 returns to the machine's.
void setavailablememory(double bytes);
