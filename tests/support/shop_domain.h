// A domain for timed-literal windows: shops open and close at given times,
// and buying at a shop needs it open over the whole action.
#pragma once

inline const char* const kShopDomain = R"(
(define (domain shop)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:types shop)
  (:predicates (open ?s - shop) (at-shop ?s - shop) (bought ?s - shop))
  (:durative-action buy
    :parameters (?s - shop)
    :duration (= ?duration 1)
    :condition (and (at start (at-shop ?s)) (over all (open ?s)))
    :effect (at end (bought ?s))))
)";
