// The five kits of the maker's one-shot catalogue, in selector order: a pack slug and the
// drummer the pack was recorded with. The first is the default kit.

export const CATALOGUE_KITS: readonly { slug: string; label: string }[] = Object.freeze([
  { slug: "backbeat-essentials", label: "Marla Quinn" },
  { slug: "pocket-funk-vol-2", label: "Dez Okafor" },
  { slug: "brushwork-sessions", label: "Teo Halvorsen" },
  { slug: "ghost-note-grooves", label: "June Sato" },
  { slug: "stadium-rock-stomps", label: "Rory Blake" },
]);

export const CUSTOM_KIT = "custom";

export const DEFAULT_KIT_ID = CATALOGUE_KITS[0].slug;

export const CATALOGUE_SLUGS: readonly string[] = CATALOGUE_KITS.map((kit) => kit.slug);
