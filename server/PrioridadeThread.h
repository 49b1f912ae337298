#pragma once
// The scheduling priority of a thread: a statement that runs long is given the CPU after
// everything else, so that it cannot slow the short steps of other sessions down.

// The calling thread's id, for the two calls below.
long IdDaThread();
// Lowers (or gives back) the thread's priority; giving it back may need a privilege, and is
// then left undone.
void PrioridadeBaixa(long thread, bool baixa);
