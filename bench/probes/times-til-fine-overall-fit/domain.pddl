(define (domain d) (:requirements :strips :durative-actions :timed-initial-literals)
 (:predicates (open) (ready) (done))
 (:durative-action work :parameters () :duration (= ?duration 3)
  :condition (over all (open)) :effect (at end (done))))
