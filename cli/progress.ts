// The batch progress bar on stderr: files done of total, time elapsed, and an estimate of the
// time left from the pace so far. Drawn over itself with a carriage return; only on a terminal.

import { formatDuration } from "./audioFile";

/** One line of at most `columns` characters. */
export function formatProgress(done: number, total: number, elapsedSec: number, columns = 80): string {
  const count = `${String(done).padStart(String(total).length)}/${total} files`;
  const left = done > 0 && done < total ? `, about ${formatDuration((elapsedSec / done) * (total - done))} left` : "";
  const times = `${formatDuration(elapsedSec)} elapsed${left}`;
  // Room kept for the longest times text, so that the bar keeps its width as the estimate appears.
  const barWidth = Math.max(0, Math.min(40, columns - count.length - 42));
  if (barWidth < 5) return `${count} ${times}`.slice(0, Math.max(0, columns - 1));
  const filled = total > 0 ? Math.round((done / total) * barWidth) : barWidth;
  return `${count} [${"#".repeat(filled)}${"-".repeat(barWidth - filled)}] ${times}`;
}

export interface ProgressBar {
  /** Redraws the bar after a file finished. */
  update(done: number): void;
  /** Writes text (whole lines, to stdout or stderr) above the bar. */
  print(text: string, to: (text: string) => void): void;
  /** Removes the bar. */
  end(): void;
}

const CLEAR_LINE = "\r\x1b[K";

export function terminalProgress(total: number, write: (text: string) => void, columns: () => number, now = () => performance.now()): ProgressBar {
  const start = now();
  let drawn = "";
  const draw = (done: number) => {
    drawn = formatProgress(done, total, (now() - start) / 1000, columns());
    write(`${CLEAR_LINE}${drawn}`);
  };
  let done = 0;
  draw(0);
  return {
    update(n) {
      done = n;
      draw(done);
    },
    print(text, to) {
      write(CLEAR_LINE);
      to(text);
      draw(done);
    },
    end() {
      if (drawn) write(CLEAR_LINE);
      drawn = "";
    },
  };
}

export const noProgress: ProgressBar = { update() {}, print: (text, to) => to(text), end() {} };
