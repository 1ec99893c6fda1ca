// Placeholder until the theme picker lands.
export interface ThemePickerProps {
  /** The document root's data-theme value. */
  theme: string;
  onTheme(key: string): void;
}

export function ThemePicker(_props: ThemePickerProps) {
  return null;
}
