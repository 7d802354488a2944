"""bench/Ratio.h for the peer scripts: how two contenders timed in the same
rounds compare, as the best over the best and as the median of the per-round
ratios (never the ratio of their medians, which mixes rounds under different
loads)."""


def median(v):
    """0 for no samples; the mean of the middle two for an even number."""
    s = sorted(v)
    n = len(s)
    if n == 0:
        return 0.0
    return float(s[n // 2]) if n % 2 else 0.5 * (s[n // 2 - 1] + s[n // 2])


def best(v):
    return float(min(v)) if v else 0.0


def ratios(first, second):
    """first[i] / second[i] for every round both have; 0 where second[i] is 0."""
    return [a / b if b > 0 else 0.0 for a, b in zip(first, second)]


def compare_rounds(first, second):
    """(best, median): times (or any sample where smaller is better) of round
    i in first[i] and second[i]; 0 where there is nothing to divide by."""
    b = best(second)
    return (best(first) / b if b > 0 else 0.0), median(ratios(first, second))
