// Reads the declarations theme.css gives the document root for a theme key, the way the
// cascade does for that file: rules for ":root" and for [data-theme="<key>"] have equal
// specificity, so a later rule overrides an earlier one.

export interface CssRule {
  selectors: string[];
  declarations: Map<string, string>;
}

/** Plain rules of a flat style sheet (no at-rules, no nesting), comments removed. */
export function parseCssRules(css: string): CssRule[] {
  const rules: CssRule[] = [];
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  for (const chunk of text.split("}")) {
    const open = chunk.indexOf("{");
    if (open < 0) continue;
    const selectors = chunk
      .slice(0, open)
      .split(",")
      .map((selector) => selector.trim().replace(/\s+/g, " "))
      .filter((selector) => selector !== "");
    const declarations = new Map<string, string>();
    for (const declaration of chunk.slice(open + 1).split(";")) {
      const colon = declaration.indexOf(":");
      if (colon < 0) continue;
      declarations.set(declaration.slice(0, colon).trim(), declaration.slice(colon + 1).trim());
    }
    rules.push({ selectors, declarations });
  }
  return rules;
}

/** Selectors that match the root element when its data-theme is `key`. */
function matchesRoot(selector: string, key: string): boolean {
  const attribute = `[data-theme="${key}"]`;
  return selector === ":root" || selector === "html" || selector === attribute || selector === `:root${attribute}` || selector === `html${attribute}`;
}

/** Every declaration the root element gets from the sheet when data-theme is `key`. */
export function rootDeclarations(css: string, key: string): Map<string, string> {
  const result = new Map<string, string>();
  for (const rule of parseCssRules(css)) {
    if (!rule.selectors.some((selector) => matchesRoot(selector, key))) continue;
    for (const [property, value] of rule.declarations) result.set(property, value);
  }
  return result;
}
