// The one-time renames of the maker's earlier brand: shortcuts, Start-menu folders and the
// registry keys of the applications.
#pragma once

// Renames what carries the earlier names to the current ones. Needs administrator rights, as
// everything it touches is machine-wide; runs once per process, and every failure is silent.
void MigrateBrandNames();

// Lets the next call run again (tests).
void AllowBrandMigrationAgain();
