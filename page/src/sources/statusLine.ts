// The top bar's status line: the first rule that holds decides.

export interface StatusLineInput {
  busy: boolean;
  capturing: boolean;
  /** Id of the shell's current load request, or null. */
  loadRequestId: number | null;
  hostBpm: number;
}

export function statusLineText({ busy, capturing, loadRequestId, hostBpm }: StatusLineInput): string {
  if (busy) return "finding the loop…";
  if (capturing) return "listening to the track…";
  if (loadRequestId !== null && loadRequestId < 0) return "starter loop loaded — capture your track to steal its pocket";
  if (hostBpm > 0) return `host tempo ${Math.round(hostBpm)} BPM`;
  return "play the DAW so the host tempo comes through";
}
