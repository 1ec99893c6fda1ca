// Placeholder until the library browser lands.
import type { LibraryAssetRef } from "../shell/model.ts";

export interface LibraryBrowserProps {
  /** Hands an asset to the shell's library loader ("Extract groove"). */
  onExtract(asset: LibraryAssetRef): void;
  /** Relative-URL JSON GET; rejects on a failed request, an error status or unparsable JSON. Defaults to the page's fetch. */
  fetchJson?: (url: string) => Promise<unknown>;
}

export function LibraryBrowser(_props: LibraryBrowserProps) {
  return null;
}
