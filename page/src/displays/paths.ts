// Many shapes of one style drawn as one path: hundreds of SVG elements cost the page far
// more to create, lay out and paint than one element with the same outline.

export interface PathRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Rectangles as one path's closed subpaths, in the given order. */
export function rectsPath(rects: readonly PathRect[]): string {
  return rects.map((r) => `M${r.x} ${r.y}h${r.width}v${r.height}h${-r.width}z`).join("");
}

/** Vertical lines at `xs` from y1 to y2. */
export function verticalLinesPath(xs: readonly number[], y1: number, y2: number): string {
  return xs.map((x) => `M${x} ${y1}V${y2}`).join("");
}

/** Items grouped by a key, in order of each key's first item. */
export function groupBy<T, K>(items: readonly T[], key: (item: T) => K): [K, T[]][] {
  const groups = new Map<K, T[]>();
  for (const item of items) {
    const k = key(item);
    const group = groups.get(k);
    if (group) group.push(item);
    else groups.set(k, [item]);
  }
  return [...groups];
}
