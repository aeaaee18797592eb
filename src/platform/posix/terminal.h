// What the rooms of the POSIX terminal back end share. Each room has one
// job: the signals and job control (signals.cpp), the frame writer and its
// way out (frame_writer.cpp), the terminal's mode (modes.cpp), the pacing
// (pacing.cpp), the key polling and the probe (keys.cpp), and the back
// end's table with its set-up, the notes and line input (terminal.cpp).
// Nothing outside platform/posix includes it.
//
// The back end is set up once, when a program's main asks for it
// (PlatformConsoleBackend); what the signal handlers note (a new size, a
// continue after a stop) is taken up outside them by TakeNotes, which the
// table's entries call where the game draws, pauses, reads or asks.
#pragma once

#include <signal.h>

#include <cstdint>

#include "platform/encoder.h"
#include "platform/key_decoder.h"

namespace terminal {

// Set once, by the set-up; read by every room.
extern TerminalOutput screen;    // the encoder bound to standard output
extern bool output_is_terminal;  // standard output is a terminal that can move its cursor
extern bool dumb_terminal;       // standard output is a terminal that says it is dumb
extern bool input_is_terminal;   // standard input is a terminal
extern bool owned;               // both are: the program edits its own lines

// terminal.cpp.
// Takes up what the handlers noted since the last call.
void TakeNotes();
// The notes taken, then the cursor hidden: the program draws.
void StartDrawing();
// true, once, when a standing picture should be drawn again.
bool TakeRepaintDue();
// true when TakeRepaintDue would be: a repaint due, or a note not yet taken.
bool RepaintPending();

// signals.cpp. The handled signals: those whose handlers touch the
// terminal, and SIGTTOU.
struct HeldSignals {
  sigset_t before;  // the mask to go back to
};
void HoldSignals(HeldSignals* held);
void ReleaseSignals(const HeldSignals* held);
// Installs the handlers and the way out at exit; with the handled signals
// held. A signal ignored by whoever started the program stays ignored.
void InstallHandlers();
// A program started in the background waits, stopped, until the shell
// brings it to the foreground of the terminal fd.
void WaitForTheForeground(int fd);
// The handlers' notes, each taken once: the terminal's size changed; the
// process continued after a stop.
bool TakeResizeNote();
bool TakeContinueNote();
// true when a note waits to be taken.
bool NotesWaiting();

// frame_writer.cpp.
// Looks at standard output: a closed one is kept closed for the program's
// writes (no file the program opens takes its place), true then. A
// terminal that says it is dumb (TERM=dumb: an editor's shell, a log) is
// written to as a pipe is, the frames as drawn, flowing.
bool OpenOutput();
// The output terminal's size; 80 columns and endless rows when it is none
// (or a dumb one).
void ReadSize(int* width, int* rows);
// Tells the encoder whether the output terminal's own output processing
// returns the cursor at a line feed (then a line feed alone starts a row).
void ReadOutputProcessing();
// Binds the encoder to standard output, the cursor hidden while the
// program draws (on a terminal), its output processing read.
void BindEncoder(int width, int rows, int sjis_terminal);
// A write of standard output failed: one line on standard error, and the
// end of the program (whose way out then writes nothing more).
void OutputFailed(int error);
// Sends what the game wrote since the last flush, in one write.
void Flush();
// Shows or hides the terminal's cursor, sending only a change.
void ShowCursor(bool show);
// From a handler: the rest of a frame that was going out when the signal
// came, then what the last frame's end calls for (the cursor at the start
// of the row below the picture) and the cursor shown.
void SendWayOut();
// The way out at exit, with the handled signals held: what the game drew
// last goes out, the cursor shown.
void FlushAtExit();

// modes.cpp. Each may be called from a handler, or with the handled
// signals held, unless it says otherwise.
// Reads the input terminal's own mode; false when standard input is none.
bool ReadOwnMode();
// The program's mode made from the terminal's own: no line editing, echo or
// flow control. After ReadOwnMode, outside the handlers.
void MakeProgramMode();
// Takes the program's mode (true) or gives the terminal's own back; holds
// the handled signals itself.
void WantProgramMode(bool want);
void RestoreOwnMode();
// After a continue: the program's mode again if it is wanted, whatever the
// terminal's mode is now; in the background it waits for the foreground.
void RetakeProgramMode();
void RetakeProgramModeInTheForeground();
// The program's mode is no longer wanted (the way out at exit).
void ForgetProgramMode();
// Input typed ahead is dropped, so that none of it reaches the shell.
void DropTypeAhead();

// pacing.cpp.
int64_t MonotonicNs();
void Sleep(int ms);
// Up to ticks pauses of ms, slept as one wait on the input and the handled
// signals where nothing waits already; the back end's idle_ticks.
int IdleTicks(int ms, int ticks);
// The next pause starts from now (after a wait on the player, a stop).
void RestartPacing();

// keys.cpp.
// How the terminal shows a character of ambiguous width (an AmbiguousWidth):
// a black square written at the start of the cleared screen, and the place
// the terminal says it left the cursor at; unknown when the program does
// not own the terminal or it does not say in time. Keys typed meanwhile wait.
int ProbeAmbiguousWidth();
// On the way out, from a handler or at exit, in the program's mode: a
// question of the probe still unanswered is waited out, briefly (its answer
// read and dropped), so that a late answer does not reach the shell.
void WaitOutTheQuestion();
void KeyMode(int on);
int KeyWaiting();
int ReadKey();
// 1 when the input has ended and no key is left in it.
int KeysEnded();
// Waits for the next code or key that pop gives; 0 when the input has
// ended. A wait on the player starts the pauses' deadline anew.
int WaitKey(int (*pop)(KeyDecoder*, int*), int* out);
// A pause's sleep of ns real time (a signal's handler does not cut it
// short), counted with the waits' real time for a lone Escape. Gives ns.
int64_t SleepCounted(int64_t ns);
// true when a poll of the keys would find nothing: no key read and not yet
// taken, no escape sequence under way, the input not ended.
bool NoKeyWaits();
// false where the system has no wait on the input that lets a mask of
// signals through for the wait alone (then each tick is slept alone).
bool CanWaitForInput();
// With the handled signals held: waits up to ns of real time for input,
// the mask unblocked taking the place of the held one for the wait alone
// (*came set on input, on a signal, or on a failure); gives the real time
// waited, counted as SleepCounted counts.
int64_t WaitForInput(int64_t ns, const sigset_t* unblocked, int* came);

}  // namespace terminal
