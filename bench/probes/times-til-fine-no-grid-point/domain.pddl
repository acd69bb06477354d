(define (domain d) (:requirements :strips :durative-actions :timed-initial-literals)
 (:predicates (open) (ready) (done))
 (:durative-action work :parameters () :duration (= ?duration 0.0001)
  :condition (over all (open)) :effect (at end (done))))
