// WCAG 2 contrast of the theme's colours. A colour with alpha is first laid over its ground.

export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/**
 * Reads "#rgb", "#rrggbb", "rgb(…)"/"rgba(…)" with commas or spaces, and the theme's bare
 * three-number form ("13 10 7"). Anything else gives null.
 */
export function parseColour(text: string): Rgba | null {
  const value = text.trim().toLowerCase();
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/.exec(value);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((d) => d + d).join("") : hex[1];
    return { r: parseInt(digits.slice(0, 2), 16), g: parseInt(digits.slice(2, 4), 16), b: parseInt(digits.slice(4, 6), 16), a: 1 };
  }
  const functional = /^rgba?\(([^)]*)\)$/.exec(value);
  const parts = (functional ? functional[1] : value).split(/[\s,/]+/).filter((part) => part !== "");
  if (parts.length < 3 || parts.length > 4) return null;
  const numbers = parts.map((part, index) =>
    part.endsWith("%") ? Number(part.slice(0, -1)) / (index === 3 ? 100 : 100 / 255) : Number(part),
  );
  if (numbers.some((n) => !Number.isFinite(n))) return null;
  const [r, g, b, a = 1] = numbers;
  return { r, g, b, a };
}

/** Source-over compositing of a colour on an opaque ground. */
export function composite(colour: Rgba, ground: Rgba): Rgba {
  const mix = (top: number, bottom: number) => top * colour.a + bottom * (1 - colour.a);
  return { r: mix(colour.r, ground.r), g: mix(colour.g, ground.g), b: mix(colour.b, ground.b), a: 1 };
}

/** Relative luminance of an opaque sRGB colour (0 black to 1 white). */
export function relativeLuminance({ r, g, b }: Rgba): number {
  const linear = (channel: number) => {
    const c = channel / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** Contrast ratio (1 to 21) of a text colour, laid over the ground when translucent, against that ground. */
export function contrastRatio(text: Rgba, ground: Rgba): number {
  const textLuminance = relativeLuminance(composite(text, ground));
  const groundLuminance = relativeLuminance(ground);
  return (Math.max(textLuminance, groundLuminance) + 0.05) / (Math.min(textLuminance, groundLuminance) + 0.05);
}
