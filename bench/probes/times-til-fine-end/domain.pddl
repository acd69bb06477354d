(define (domain d) (:requirements :strips :durative-actions :timed-initial-literals)
 (:predicates (open) (ready) (done))
 (:durative-action work :parameters () :duration (= ?duration 1)
  :condition (at end (open)) :effect (at end (done))))
