// Work that must not hold up the frame that shows its cause: it runs just after that frame
// is painted. A page that paints no frames (hidden) still runs it, a little later.

const HIDDEN_PAGE_DELAY_MS = 500;

export function afterPaint(task: () => void): void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    task();
  };
  requestAnimationFrame(() => setTimeout(run, 0));
  setTimeout(run, HIDDEN_PAGE_DELAY_MS);
}
