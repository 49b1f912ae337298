#pragma once
// The process's memory as the C library's allocator hands it out. A large reply is built from
// many small blocks (its rows) and a few large ones (its packet and frame); without these, the
// allocator keeps what a large reply freed and the server's memory stays at its peak.

// Large blocks come straight from the system: they grow without a copy and go back when freed.
void AlocaBlocosGrandesDoSistema();
// Gives the memory that is free back to the system (after a large reply).
void DevolveMemoriaLivre();
