(define (domain fixed)
  (:requirements :durative-actions :timed-initial-literals)
  (:predicates (f) (g))
  (:durative-action make :parameters () :duration (= ?duration 1) :effect (at end (g))))
