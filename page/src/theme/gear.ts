// The gear drawn on the theme button: an outline with square-ish teeth, as an SVG path in a
// 24-unit box centred on (12, 12).

/** Closed path of a gear with `teeth` teeth between the root and tip radii. */
export function gearPath(teeth: number, rootRadius: number, tipRadius: number): string {
  const pitch = (2 * Math.PI) / teeth;
  const point = (radius: number, angle: number) =>
    `${(12 + radius * Math.cos(angle)).toFixed(2)} ${(12 + radius * Math.sin(angle)).toFixed(2)}`;
  const corners: string[] = [];
  for (let i = 0; i < teeth; i++) {
    const middle = i * pitch;
    // The tooth narrows towards its tip; the rest of the pitch is root.
    corners.push(
      point(rootRadius, middle - 0.27 * pitch),
      point(tipRadius, middle - 0.16 * pitch),
      point(tipRadius, middle + 0.16 * pitch),
      point(rootRadius, middle + 0.27 * pitch),
    );
  }
  return `M${corners.join("L")}Z`;
}

export const GEAR_PATH = gearPath(8, 7, 9.6);
