// RanndomExtensions: probability helpers on fresh random generators.
#pragma once

class RanndomExtensions {
public:
    // Uniform in [0, 1) from a generator made for this call with a seed of its own.
    static float GetRandomFloat();
    // True when a fresh draw is <= probability: always for 1, almost never for 0.
    static bool CheckProbability(float probability);
    // The same test against a given draw, so the boundary can be checked without chance.
    static bool CheckProbability(float probability, float draw) { return draw <= probability; }
    // Round(1 / probability) with halves to even; 1 outside (0, 1) and for NaN. Throws
    // std::overflow_error when the interval does not fit a 32-bit integer (probability < ~4.7e-10).
    static int CalculateEventTriggerInterval(float probability);
};
