// The colour themes: the picker's rows and every theme's colour tokens, as data. theme.css
// writes the same tokens for the browser; themes.test.ts keeps the two in step.

/** A theme offered by the picker, with the two colours of its swatch. */
export interface ThemeChoice {
  key: string;
  label: string;
  ground: string;
  accent: string;
}

export const DEFAULT_THEME_KEY = "dark";

/** The picker's rows, in order; "hybrid" is a valid key but not offered. */
export const PICKER_THEMES: readonly ThemeChoice[] = [
  { key: "dark", label: "Original", ground: "#0D0A07", accent: "#E0A43B" },
  { key: "aurora", label: "Aurora", ground: "#0A0E1A", accent: "#818CF8" },
  { key: "cool-light", label: "Cool Light", ground: "#ECEEF1", accent: "#A87916" },
];

/**
 * One theme's colour tokens as theme.css writes them. The three-number tokens are RGB
 * components ("13 10 7") so that CSS can add an opacity: rgb(var(--c-gold) / 0.6).
 */
export interface ThemeTokens {
  "color-scheme": "dark" | "light";
  "--c-bg": string;
  "--c-panel": string;
  "--c-panel2": string;
  "--c-text": string;
  "--c-muted": string;
  "--c-faint": string;
  "--c-hair": string;
  "--c-gold": string;
  "--c-goldsoft": string;
  "--c-onaccent": string;
}

const DARK_TOKENS: ThemeTokens = {
  "color-scheme": "dark",
  "--c-bg": "13 10 7",
  "--c-panel": "21 17 11",
  "--c-panel2": "27 22 14",
  "--c-text": "#ede6da",
  "--c-muted": "rgba(237, 230, 218, 0.58)",
  "--c-faint": "rgba(237, 230, 218, 0.32)",
  "--c-hair": "rgba(237, 230, 218, 0.12)",
  "--c-gold": "224 164 59",
  "--c-goldsoft": "rgba(224, 164, 59, 0.16)",
  "--c-onaccent": "#1a140a",
};

/** The themes that have tokens of their own; "hybrid" shares the dark theme's. */
export const THEME_TOKENS: Readonly<Record<"dark" | "hybrid" | "aurora" | "cool-light", ThemeTokens>> = {
  dark: DARK_TOKENS,
  hybrid: DARK_TOKENS,
  aurora: {
    "color-scheme": "dark",
    "--c-bg": "10 14 26",
    "--c-panel": "12 17 32",
    "--c-panel2": "20 26 46",
    "--c-text": "#e7ecf7",
    "--c-muted": "#9aa6c4",
    "--c-faint": "#7e8aa8",
    "--c-hair": "#1c2340",
    "--c-gold": "129 140 248",
    "--c-goldsoft": "rgba(129, 140, 248, 0.18)",
    "--c-onaccent": "#06121f",
  },
  "cool-light": {
    "color-scheme": "light",
    "--c-bg": "236 238 241",
    "--c-panel": "255 255 255",
    "--c-panel2": "244 245 247",
    "--c-text": "#20242b",
    "--c-muted": "#5b6470",
    "--c-faint": "#9ca3af",
    "--c-hair": "#e4e7eb",
    "--c-gold": "168 121 22",
    // The light theme keeps the dark theme's amber for its soft ground.
    "--c-goldsoft": "rgba(224, 164, 59, 0.14)",
    "--c-onaccent": "#2a1d05",
  },
};

/**
 * Colours that stay the same in every theme: the play buttons' gold fill and glow, the amber of
 * values and bars, the capture state's red. (The VU faces carry their own fixed palette.)
 */
export const FIXED_COLOURS = {
  "--c-play": "224 164 59",
  "--c-amber": "#e0a43b",
  "--c-capture": "240 87 74",
} as const;

/** The tokens a key draws with: its own, or the dark theme's for "hybrid" and unknown keys. */
export function tokensFor(key: string): ThemeTokens {
  return Object.hasOwn(THEME_TOKENS, key) ? THEME_TOKENS[key as keyof typeof THEME_TOKENS] : DARK_TOKENS;
}

/** The picker row that carries the tick: the current key's, or none for "hybrid" and unknown keys. */
export function tickedTheme(current: string): string | null {
  return PICKER_THEMES.some((choice) => choice.key === current) ? current : null;
}
