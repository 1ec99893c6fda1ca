// JACK's port list as jack_lsp prints it, for polls that wait on ports and connections.
// libjack 1.9.21 can deadlock while a client closes (jackaudio/jack2 issue 395), after jack_lsp
// has printed its list, and a client can fail to open while the server is busy. Unbuffered
// output keeps what was printed, a deadline ends a hung run, and a failed run reads as an
// empty list to the poll that asked, which looks again until its own deadline.
import { spawnSync } from "node:child_process";

export function jackListing(args: string[] = []): string {
  const run = spawnSync("stdbuf", ["-o0", "jack_lsp", ...args], { encoding: "utf8", timeout: 5_000, killSignal: "SIGKILL" });
  return run.stdout ?? "";
}

/** The port names in that list, a name each. */
export function jackPortNames(): string[] {
  return jackListing()
    .split("\n")
    .map((l) => l.trim())
    .filter(Boolean);
}
