import { describe, expect, it } from "vitest";
import { levelDb, meterPosition, needleAngle, targetPosition, ZERO_VU_POSITION } from "./scale";

describe("meter scale", () => {
  // dB in, position and needle angle out, for every numbered mark and beyond both ends.
  it.each([
    [-Infinity, 0, -52],
    [-40, 0, -52],
    [-20, 0, -52],
    [-10, 0.275, -23.4],
    [-7, 0.413, -9.05],
    [-5, 0.5155, 1.61],
    [-3, 0.6259, 13.1],
    [-2, 0.6839, 19.13],
    [-1, 0.7437, 25.35],
    [0, 0.8052, 31.74],
    [1, 0.8685, 38.32],
    [2, 0.9334, 45.07],
    [3, 1, 52],
    [12, 1, 52],
    [NaN, 0, -52],
  ])("%s dB → position %s, angle %s°", (db, position, angle) => {
    expect(meterPosition(db)).toBeCloseTo(position, 3);
    expect(needleAngle(meterPosition(db))).toBeCloseTo(angle, 1);
  });

  it("rises monotonically across the scale", () => {
    let last = -1;
    for (let db = -20; db <= 3; db += 0.25) {
      const p = meterPosition(db);
      expect(p).toBeGreaterThan(last);
      last = p;
    }
  });

  it.each([
    [0.5, 0],
    [1, 6.0206],
    [0.05, -20],
    [0, -120],
  ])("an RMS of %s reads %s dB", (rms, db) => {
    expect(levelDb(rms)).toBeCloseTo(db, 3);
  });

  it.each([
    [null, 0],
    [0, 0],
    [0.5, ZERO_VU_POSITION],
    [4, 1],
    [NaN, 0],
  ])("strip RMS %s heads the needle to %s", (rms, target) => {
    expect(targetPosition(rms)).toBeCloseTo(target, 5);
  });
});
