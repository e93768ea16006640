// A small team of helper threads for the work of one time step that is split into a fixed
// number of chunks: the hydrostatic pass over the hull's plating, the sub-step of the computed
// wave trains.
//
// The calling thread does not wait for the helpers to arrive: it publishes the chunks, wakes
// the helpers and starts on the chunks itself, from the first one up; a helper takes whatever
// chunks are still free when it gets the processor, from the last one down. The caller waits
// only for chunks a helper has taken and not yet finished, and it waits asleep. So a helper that
// the system holds back (a busy machine) costs at most the chunk it holds, an idle helper sleeps
// instead of spinning, and with no helper at all (one thread) the caller simply runs every chunk
// in order.
//
// The results must not depend on which thread ran a chunk: a chunk writes only its own outputs,
// and the caller combines them in chunk order after run returns.
#pragma once

#include <functional>

namespace zarnia {

// Runs chunk(k) for k = 0 … count − 1 on the calling thread and the helpers; returns when all
// have run. The caller runs the lowest chunks, the helpers the highest: work that one thread
// should do (a larger chunk, a part of the data it worked on before) goes at its end. The
// helpers are started on first use: as many as the OpenMP runtime's thread count less one
// (OMP_NUM_THREADS respected; none for one thread). Calls from inside a chunk, or from
// a second thread while one run is in progress, run their chunks on the calling thread alone.
void runChunks(int count, const std::function<void(int)>& chunk);

// The OpenMP runtime's idle threads (the sea picture's loops) sleep instead of spinning unless
// the user has chosen a wait policy or a spin count: on a machine shared with other work a
// spinning thread takes the processor from one that has work. The runtime reads its settings
// when it is loaded, before any of the program's code runs, so without either setting this puts
// OMP_WAIT_POLICY=passive into the environment and starts the program again (argv as main got
// it); it returns when a setting was there, or when the program cannot be started again. The
// first call of main, before anything is opened or printed.
void passiveWaitByDefault(char** argv);

// Threads that take part in runChunks, the caller included (1 when there are no helpers).
int workTeamSize();

// Lets at most threads threads (the caller included) take part from now on; 0 lifts the limit.
// For measurements and tests that compare thread counts within one process.
void limitWorkTeam(int threads);

}  // namespace zarnia
