// The "Ostrel Library" tab: the maker's loop packs as a grid, a pack's loops with a streamed
// audition, and "Extract groove" handing a loop to the extractor. Made afresh on every visit.

import { useEffect, useRef, useState } from "preact/hooks";
import type { LibraryAssetRef } from "../shell/model.ts";
import { libraryPacks, parsePackDetail, parseReleaseList, type AudioAsset, type Release } from "./catalogue.ts";
import { PackGrid } from "./PackGrid.tsx";
import { PackView } from "./PackView.tsx";
import { useAudition } from "./useAudition.ts";
import "./library.css";

export interface LibraryBrowserProps {
  /** Hands an asset to the shell's library loader ("Extract groove"). */
  onExtract(asset: LibraryAssetRef): void;
  /** Relative-URL JSON GET; rejects on a failed request, an error status or unparsable JSON. Defaults to the page's fetch. */
  fetchJson?: (url: string) => Promise<unknown>;
}

const RELEASES_URL = "ostrelapi/releases";
const packUrl = (pack: Release) => `ostrelapi/releases/${encodeURIComponent(String(pack.id))}`;

const BROWSE_FAILED = "Couldn't reach the Ostrel — check your connection.";
const PACK_FAILED = "Couldn't load that pack.";

async function pageFetchJson(url: string): Promise<unknown> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return response.json();
}

interface OpenPack {
  pack: Release;
  assets: readonly AudioAsset[];
}

export function LibraryBrowser({ onExtract, fetchJson = pageFetchJson }: LibraryBrowserProps) {
  const [packs, setPacks] = useState<readonly Release[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState<OpenPack | null>(null);
  const [opening, setOpening] = useState(false);
  const openingNow = useRef(false);
  const root = useRef<HTMLDivElement | null>(null);
  // Answers arriving after the tab was left are dropped with the browser.
  const shown = useRef(true);
  const audition = useAudition(root);

  useEffect(() => {
    shown.current = true;
    fetchJson(RELEASES_URL)
      .then((json) => {
        if (shown.current) setPacks(libraryPacks(parseReleaseList(json)));
      })
      .catch((failure: unknown) => {
        if (!shown.current) return;
        console.error("ostrel browse failed:", failure);
        setError(BROWSE_FAILED);
      });
    return () => {
      shown.current = false;
    };
  }, []);

  const openPack = (pack: Release) => {
    // One pack request at a time, even for clicks that come before the grid shows as disabled.
    if (openingNow.current) return;
    openingNow.current = true;
    setOpening(true);
    fetchJson(packUrl(pack))
      .then((json) => {
        if (shown.current) setOpen({ pack, assets: parsePackDetail(json) });
      })
      .catch(() => {
        if (shown.current) setError(PACK_FAILED);
      })
      .finally(() => {
        openingNow.current = false;
        if (shown.current) setOpening(false);
      });
  };

  const extract = (asset: AudioAsset) => {
    audition.pause();
    onExtract({ id: asset.id, title: asset.title, filename: asset.filename, bpm: asset.bpm });
  };

  return (
    <div class="library-browser" ref={root}>
      <p class="library-header">The Ostrel · Drum loop library</p>
      {error && <p class="library-note library-error">{error}</p>}
      {!packs && !error && <p class="library-note">Opening the Ostrel…</p>}
      {open ? (
        <PackView
          pack={open.pack}
          assets={open.assets}
          playingId={audition.playingId}
          onBack={() => setOpen(null)}
          onAudition={(asset) => audition.toggle(asset.id)}
          onExtract={extract}
        />
      ) : (
        packs && <PackGrid packs={packs} disabled={opening} onOpen={openPack} />
      )}
    </div>
  );
}
