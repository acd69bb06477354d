(define (domain til9b)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:predicates (f))
  (:durative-action make :parameters () :duration (= ?duration 1) :effect (at end (f))))
